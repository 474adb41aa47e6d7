// A line of text with bold pieces, as the banners of the tab are written.
export interface Span {
  text: string;
  bold?: boolean;
}

export const plain = (text: string): Span => ({ text });
export const bold = (text: string): Span => ({ text, bold: true });
