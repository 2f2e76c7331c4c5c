// The page's icons as PNG, drawn from the window's icon (data/lumavorn-window.svg,
// rectangles only), for phones that install the page: 192 and 512 pixels as
// drawn, a maskable 512 (the picture inside the middle 80 %, the blue to the
// edges, for launchers that cut their own shape) and the 180-pixel touch icon
// (square and opaque, as the home screens that round it want).
//   node icons.mjs ICON.svg OUT_FOLDER
import { readFileSync, renameSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { deflateSync } from "node:zlib";

const kSamples = 4;  // per pixel and axis: edges are smoothed

function rectangles(svg) {
  const size = Number(/viewBox="0 0 (\d+) \d+"/.exec(svg)?.[1] ?? 64);
  const rects = [...svg.matchAll(/<rect ([^>]*)\/>/g)].map(([, attributes]) => {
    const read = (name, fallback = 0) => {
      const found = new RegExp(`\\b${name}="([^"]*)"`).exec(attributes);
      return found ? found[1] : fallback;
    };
    const fill = read("fill", "#000000");
    return {
      x: Number(read("x")), y: Number(read("y")), width: Number(read("width")),
      height: Number(read("height")), rx: Number(read("rx")),
      rgb: [1, 3, 5].map((at) => parseInt(fill.slice(at, at + 2), 16)),
    };
  });
  if (rects.length === 0) throw new Error("the icon has no rectangles");
  return { size, rects };
}

function inside(rect, x, y, square) {
  if (x < rect.x || y < rect.y || x >= rect.x + rect.width || y >= rect.y + rect.height) return false;
  const r = square ? 0 : rect.rx;
  if (r <= 0) return true;
  const cx = Math.min(Math.max(x, rect.x + r), rect.x + rect.width - r);
  const cy = Math.min(Math.max(y, rect.y + r), rect.y + rect.height - r);
  return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
}

// RGBA pixels of the icon at pixels x pixels; the picture fills the middle
// `content` share; full: the first rectangle (the background) is square and
// fills everything.
function draw({ size, rects }, pixels, content, full) {
  const out = Buffer.alloc(pixels * pixels * 4);
  const scale = size / (pixels * content);
  const offset = (pixels * (1 - content)) / 2;
  for (let py = 0; py < pixels; ++py) {
    for (let px = 0; px < pixels; ++px) {
      const sum = [0, 0, 0, 0];
      for (let s = 0; s < kSamples * kSamples; ++s) {
        const x = (px + ((s % kSamples) + 0.5) / kSamples - offset) * scale;
        const y = (py + (Math.floor(s / kSamples) + 0.5) / kSamples - offset) * scale;
        let colour = null;
        for (let i = rects.length - 1; i >= 0 && !colour; --i) {
          if (inside(rects[i], x, y, full && i === 0)) colour = rects[i].rgb;
        }
        if (!colour && full) colour = rects[0].rgb;
        if (colour) colour.forEach((v, k) => { sum[k] += v; });
        if (colour) sum[3] += 255;
      }
      const n = kSamples * kSamples;
      const alpha = sum[3] / n;
      for (let k = 0; k < 3; ++k) out[(py * pixels + px) * 4 + k] = alpha ? Math.round(sum[k] / (sum[3] / 255)) : 0;
      out[(py * pixels + px) * 4 + 3] = Math.round(alpha);
    }
  }
  return out;
}

const kCrcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xFFFFFFFF;
  for (const b of bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
  return (c ^ 0xFFFFFFFF) >>> 0;
}

function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, crc]);
}

function png(rgba, pixels) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(pixels, 0);
  header.writeUInt32BE(pixels, 4);
  header.set([8, 6, 0, 0, 0], 8);  // 8 bits, RGBA, no interlace
  const rows = Buffer.alloc(pixels * (pixels * 4 + 1));
  for (let y = 0; y < pixels; ++y) rgba.copy(rows, y * (pixels * 4 + 1) + 1, y * pixels * 4, (y + 1) * pixels * 4);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]), chunk("IHDR", header),
                        chunk("IDAT", deflateSync(rows, { level: 9 })), chunk("IEND", Buffer.alloc(0))]);
}

const kIcons = [
  { name: "lumavorn-192.png", pixels: 192, content: 1, full: false },
  { name: "lumavorn-512.png", pixels: 512, content: 1, full: false },
  { name: "lumavorn-maskable.png", pixels: 512, content: 0.8, full: true },
  { name: "lumavorn-180.png", pixels: 180, content: 1, full: true },
];

const [svgFile, folder] = process.argv.slice(2);
const icon = rectangles(readFileSync(svgFile, "utf8"));
for (const { name, pixels, content, full } of kIcons) {
  const file = join(folder, name);
  writeFileSync(`${file}.new`, png(draw(icon, pixels, content, full), pixels));
  renameSync(`${file}.new`, file);
}
