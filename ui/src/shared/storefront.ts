// The marketplace's public storefront, where a product's own page can be opened.
export const STOREFRONT_URL = "https://www.wildberries.ru";

export const productPageUrl = (nmId: number): string => `${STOREFRONT_URL}/catalog/${nmId}/detail.aspx`;
