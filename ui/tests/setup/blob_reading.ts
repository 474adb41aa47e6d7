// jsdom's Blob lacks the promise-based readers that browsers have; these give them to it through
// its FileReader, so that code under test uses the browsers' own calls.
function read<T>(how: (reader: FileReader) => void): Promise<T> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as T);
    reader.onerror = () => reject(reader.error);
    how(reader);
  });
}

if (typeof Blob !== "undefined" && !Blob.prototype.arrayBuffer) {
  Blob.prototype.arrayBuffer = function (this: Blob) {
    return read<ArrayBuffer>((reader) => reader.readAsArrayBuffer(this));
  };
  Blob.prototype.text = function (this: Blob) {
    return read<string>((reader) => reader.readAsText(this));
  };
}
