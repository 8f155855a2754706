// Build step of the page: turns the icon and preview pictures (binary PPM,
// from zizivi_page_pictures) into PNG files, and writes the page's shell with
// the icon inside it as a data URL, and the page's and preview picture's
// addresses where the address the page is published at is given (PAGE_URL
// may be empty: the preview picture is then named by its file name alone).
//
//   node page_head.cjs SHELL_IN SHELL_OUT ICON.ppm ICON.png PREVIEW.ppm PREVIEW.png [PAGE_URL]
"use strict";
const fs = require("fs");
const zlib = require("zlib");

function readPpm(path) {
  const bytes = fs.readFileSync(path);
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(bytes.subarray(0, 32).toString("latin1"));
  if (!header) throw new Error(path + " is not a binary PPM");
  const [whole, width, height] = header;
  return {width: Number(width), height: Number(height), rgb: bytes.subarray(whole.length)};
}

const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let bit = 0; bit < 8; ++bit) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const typed = Buffer.concat([Buffer.from(type, "latin1"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(typed));
  return Buffer.concat([length, typed, crc]);
}

// 8-bit RGB, each row with filter 0; zlib at its best level.
function png({width, height, rgb}) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = Buffer.alloc(height * (width * 3 + 1));
  for (let y = 0; y < height; ++y) {
    rgb.copy(rows, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", zlib.deflateSync(rows, {level: 9})),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

const [shellIn, shellOut, iconPpm, iconPng, previewPpm, previewPng, pageUrl] =
    process.argv.slice(2);
if (!previewPng) {
  console.error("usage: node page_head.cjs SHELL_IN SHELL_OUT ICON.ppm ICON.png " +
                "PREVIEW.ppm PREVIEW.png [PAGE_URL]");
  process.exit(2);
}
const previewName = require("path").basename(previewPng);
const previewUrl = pageUrl ? new URL(previewName, pageUrl).href : previewName;
const escape = (text) => text.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;");
const pageUrlMeta = pageUrl ? '<meta property="og:url" content="' + escape(new URL(pageUrl).href) + '">' : "";
const icon = png(readPpm(iconPpm));
fs.writeFileSync(iconPng, icon);
fs.writeFileSync(previewPng, png(readPpm(previewPpm)));
fs.writeFileSync(shellOut, fs.readFileSync(shellIn, "utf8")
    .replace("@ICON_URL@", "data:image/png;base64," + icon.toString("base64"))
    .replace(/@PREVIEW_URL@/g, escape(previewUrl))
    .replace("@PAGE_URL_META@\n", pageUrlMeta ? pageUrlMeta + "\n" : ""));
