// Constants of the build: the product's name and version label, and the addresses of its
// messenger channel that the sidebar and the pages open.
export const PRODUCT_NAME = "Quillon";
export const VERSION_LABEL = "v0.2.0";

const CHANNEL = "https://t.me/quillon_bi";
export const SUPPORT_URL = `${CHANNEL}/2`;
export const NEWS_URL = `${CHANNEL}/3`;
export const COMMUNITY_URL = CHANNEL;
/** The channel's post on mending falling advertising figures, behind "Как исправить →". */
export const ADS_FIX_POST_URL = `${CHANNEL}/4`;
