// Feeds files of terminal output, one after another, into xterm.js (the
// emulator of VS Code's terminal) and prints its screen after each as JSON:
// a list of screens, each a list of rows of cells
// [code point, foreground, background, bold, blink, underline, reverse],
// a colour being -1 for the terminal's own and -200 for one given as RGB.
"use strict";
const fs = require("fs");
const { Terminal } = require("@xterm/headless");

function colour(cell, fg) {
  if (fg ? cell.isFgDefault() : cell.isBgDefault()) return -1;
  if (fg ? cell.isFgPalette() : cell.isBgPalette()) return fg ? cell.getFgColor() : cell.getBgColor();
  return -200;
}

function screen(term) {
  const buffer = term.buffer.active;
  const rows = [];
  for (let y = 0; y < term.rows; ++y) {
    const line = buffer.getLine(buffer.baseY + y);
    const row = [];
    for (let x = 0; x < term.cols; ++x) {
      const cell = line.getCell(x);
      const chars = cell.getChars();
      row.push([chars === "" ? 32 : chars.codePointAt(0), colour(cell, true), colour(cell, false),
                cell.isBold() ? 1 : 0, cell.isBlink() ? 1 : 0, cell.isUnderline() ? 1 : 0,
                cell.isInverse() ? 1 : 0]);
    }
    rows.push(row);
  }
  return rows;
}

async function main() {
  const [cols, rows, ...files] = process.argv.slice(2);
  const term = new Terminal({ cols: Number(cols), rows: Number(rows), allowProposedApi: true });
  const screens = [];
  for (const file of files) {
    await new Promise((resolve) => term.write(fs.readFileSync(file), resolve));
    screens.push(screen(term));
  }
  process.stdout.write(JSON.stringify(screens));
}

main();
