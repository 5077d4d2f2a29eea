// The fixed parts of the run report: style, layout and the script that draws
// the charts and maps from the data the run writes between them.
#pragma once

namespace varnock::report {

// The head holds the styles and the empty containers that the tail's script fills by id: cards,
// chartbox, the period select with its prev and next buttons, the status line and mapbox. The body
// starts with data-state="loading", and the script later sets it to "ready" or "error".
// report_page writes the facts JSON and the base64 streams between this head and the tail, so they
// are already in the document when the tail's script runs.
inline constexpr const char* kPageHead = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Varnock run report</title>
<style>
body{font:14px/1.35 system-ui,-apple-system,"Segoe UI",Roboto,Helvetica,Arial,sans-serif;margin:0;color:#1d232b;background:#f4f5f7}
header{background:#20303f;color:#fff;padding:12px 24px}
header h1{margin:0;font-size:20px;font-weight:600}
header p{margin:2px 0 0;color:#c9d3dd}
main{padding:12px 24px;max-width:1260px}
section{background:#fff;border:1px solid #d9dde3;border-radius:6px;margin:0 0 14px;padding:10px 16px}
h2{font-size:16px;margin:2px 0 8px}
.cards{display:flex;flex-wrap:wrap;gap:12px}
.card{flex:1 1 260px;min-width:220px}
.card h3{font-size:13px;margin:0 0 4px;color:#4b5868;text-transform:uppercase;letter-spacing:.04em}
table{border-collapse:collapse;font-size:13px}
td,th{padding:1px 8px 1px 0;text-align:left;vertical-align:top}
td.n{text-align:right;font-variant-numeric:tabular-nums}
.sw{display:grid;grid-template-columns:repeat(4,auto);gap:0 14px;font-size:13px}
.files{columns:3 220px;font-size:12.5px;margin:0;padding:0;list-style:none}
.bad{color:#b3261e;font-weight:600}
.ok{color:#2e7d32}
.chart{display:block;width:100%;height:auto;margin:4px 0 10px}
.maps{display:flex;flex-wrap:wrap;gap:16px}
.map{flex:0 0 360px}
.map h3{font-size:14px;margin:0 0 4px}
.map canvas{width:360px;image-rendering:pixelated;border:1px solid #9aa4b1;display:block;cursor:crosshair}
.legend{display:grid;grid-template-columns:16px auto;gap:1px 6px;font-size:11.5px;margin-top:6px}
.legend i{display:block;width:16px;height:11px;border:1px solid #8a939e}
.readout{font-size:12px;color:#4b5868;min-height:1.4em}
.pick{display:flex;gap:8px;align-items:center;margin-bottom:8px;flex-wrap:wrap}
#status{font-size:12px;color:#4b5868}
</style>
</head>
<body data-state="loading">
<header><h1 id="title">Varnock run report</h1><p id="subtitle"></p></header>
<main>
<section id="glance"><h2>The run at a glance</h2><div class="cards" id="cards"></div></section>
<section id="charts"><h2>Volumes of every stress period</h2><div id="chartbox"></div></section>
<section id="maps"><h2>Maps</h2>
<div class="pick"><label for="period">Stress period</label>
<button id="prev" type="button">&#9664;</button><select id="period"></select><button id="next" type="button">&#9654;</button>
<span id="status">decoding&hellip;</span></div>
<div class="maps" id="mapbox"></div></section>
</main>
)PAGE";

// Parses the facts, builds the cards and draws SVG charts in acre-feet per year (ft3/day times
// 365.25/43560, so 43560 ft3/day is 365.25). It then inflates the marks and each map with
// DecompressionStream("deflate") and checks for nrow*ncol and nrow*ncol*(nsp+1) bytes. A cell's
// code for period s is codes[cell*per+s], where s equal to nsp is the mean: with nsp 360, cell 5's
// mean is codes[2165]. Palette index 0 is zero, then come the positive classes, then the negative
// ones. Once everything is drawn, data-box records each chart's and canvas's position; any failure
// sets the error state and shows the message.
inline constexpr const char* kPageTail = R"PAGE(<script>
"use strict";
(function () {
const F = JSON.parse(document.getElementById("facts").textContent);
const AFY = 365.25 / 43560;  // ft3/day to acre-feet per year
const $ = (tag, attrs, text) => {
  const e = document.createElement(tag);
  for (const k in attrs || {}) e.setAttribute(k, attrs[k]);
  if (text !== undefined) e.textContent = text;
  return e;
};
const SVG = "http://www.w3.org/2000/svg";
const s$ = (tag, attrs, text) => {
  const e = document.createElementNS(SVG, tag);
  for (const k in attrs || {}) e.setAttribute(k, attrs[k]);
  if (text !== undefined) e.textContent = text;
  return e;
};
const fmt = v => {
  if (v === 0) return "0";
  const a = Math.abs(v);
  if (a >= 1e5 || a < 1e-3) return v.toExponential(2);
  return v.toPrecision(3).replace(/\.?0+$/, "");
};
const big = v => Math.round(v).toLocaleString("en-US");
const periodName = i => {
  const p = F.periods[i];
  if (!p) return "stress period " + (i + 1);
  const yr = p[0] === p[1] ? String(p[0]) : p[0] + "\u2013" + p[1];
  const mo = p[2] === p[3] ? "month " + p[2] : "months " + p[2] + "\u2013" + p[3];
  return (i + 1) + ": " + yr + ", " + mo;
};

// The run at a glance.
function card(title, body) {
  const c = $("div", {class: "card"});
  c.appendChild($("h3", {}, title));
  c.appendChild(body);
  document.getElementById("cards").appendChild(c);
}
function table(rows) {
  const t = $("table");
  for (const r of rows) {
    const tr = $("tr");
    r.forEach((v, i) => tr.appendChild($("td", i > 0 && typeof v === "number" ? {class: "n"} : {}, typeof v === "number" ? big(v) : v)));
    t.appendChild(tr);
  }
  return t;
}
document.getElementById("title").textContent = "Varnock run report \u2014 " + F.run;
document.getElementById("subtitle").textContent = "Varnock " + F.version + ", " + F.nsp + " stress periods on a " +
    F.grid.nrow + " \u00d7 " + F.grid.ncol + " grid of " + F.grid.nlay + " layers";
const G = F.grid;
card("Grid", table([["layers", G.nlay], ["rows", G.nrow], ["columns", G.ncol], ["active columns", G.active],
                    ["constant-head columns", G.chd], ["inactive columns", G.inactive]]));
const sp = [["stress periods", F.nsp]];
if (F.periods.length) {
  sp.push(["first", periodName(0)]);
  sp.push(["last", periodName(F.periods.length - 1)]);
}
card("Stress periods", table(sp));
{
  const d = $("div", {class: "sw"});
  for (const [k, v] of F.switches) {
    d.appendChild($("span", {}, k));
    d.appendChild($("b", {}, String(v)));
  }
  card("Switches", d);
}
{
  const t = $("table");
  t.appendChild((() => { const r = $("tr"); ["file", "warnings", "problems"].forEach(h => r.appendChild($("th", {}, h))); return r; })());
  for (const [name, w, p] of F.checks) {
    const r = $("tr");
    r.appendChild($("td", {}, name));
    for (const v of [w, p]) r.appendChild($("td", {class: "n " + (v > 0 ? "bad" : "ok")}, v < 0 ? "unread" : String(v)));
    t.appendChild(r);
  }
  card("Check file and log", t);
}
{
  const ul = $("ul", {class: "files"});
  for (const [name, bytes] of F.files)
    ul.appendChild($("li", {}, name + (bytes >= 0 ? "  (" + big(bytes) + " B)" : "")));
  const c = $("div", {class: "card", style: "flex-basis:100%"});
  c.appendChild($("h3", {}, "Files written (" + F.files.length + ")"));
  c.appendChild(ul);
  document.getElementById("cards").appendChild(c);
}

// Charts: one per group, stress periods along the bottom, acre-feet per year up.
function chart(title, series, stacked) {
  series = series.filter(s => s.values);
  if (!series.length) return null;
  const n = F.nsp, W = 1200, H = 250, L = 78, R = 12, T = 28, B = 34;
  const svg = s$("svg", {class: "chart", viewBox: "0 0 " + W + " " + H, role: "img"});
  svg.appendChild(s$("text", {x: L, y: 16, "font-size": 14, "font-weight": 600}, title));
  let lo = 0, hi = 0;
  for (let i = 0; i < n; i++) {
    let pos = 0, neg = 0;
    for (const s of series) {
      const v = s.values[i] * AFY;
      if (stacked) { if (v > 0) pos += v; else neg += v; }
      else { pos = Math.max(pos, v); neg = Math.min(neg, v); }
    }
    hi = Math.max(hi, pos);
    lo = Math.min(lo, neg);
  }
  if (hi === lo) hi = lo + 1;
  const step0 = (hi - lo) / 5, mag = Math.pow(10, Math.floor(Math.log10(step0)));
  const step = [1, 2, 2.5, 5, 10].map(m => m * mag).find(s => s >= step0);
  lo = Math.floor(lo / step) * step;
  hi = Math.ceil(hi / step) * step;
  const y = v => T + (hi - v) / (hi - lo) * (H - T - B);
  const bw = (W - L - R) / n, x = i => L + i * bw;
  for (let v = lo; v <= hi + step / 2; v += step) {
    svg.appendChild(s$("line", {x1: L, x2: W - R, y1: y(v), y2: y(v), stroke: v === 0 ? "#6b7580" : "#e3e6ea"}));
    svg.appendChild(s$("text", {x: L - 6, y: y(v) + 4, "text-anchor": "end", "font-size": 11}, Math.abs(step) >= 1 ? big(v) : fmt(v)));
  }
  svg.appendChild(s$("text", {x: 14, y: T + (H - T - B) / 2, "font-size": 11, transform: "rotate(-90 14 " + (T + (H - T - B) / 2) + ")",
                                "text-anchor": "middle"}, "acre-feet per year"));
  const every = Math.max(1, Math.ceil(n / 24));
  for (let i = 0; i < n; i += every)
    svg.appendChild(s$("text", {x: x(i) + bw / 2, y: H - B + 14, "text-anchor": "middle", "font-size": 11}, String(i + 1)));
  svg.appendChild(s$("text", {x: (L + W - R) / 2, y: H - 4, "text-anchor": "middle", "font-size": 11}, "stress period"));
  if (stacked) {
    for (let i = 0; i < n; i++) {
      let pos = 0, neg = 0;
      for (const s of series) {
        const v = s.values[i] * AFY;
        if (v === 0) continue;
        const from = v > 0 ? pos : neg, to = from + v;
        if (v > 0) pos = to; else neg = to;
        const r = s$("rect", {x: x(i) + bw * 0.1, width: Math.max(bw * 0.8, 0.5), y: Math.min(y(from), y(to)),
                              height: Math.abs(y(from) - y(to)), fill: s.color});
        r.appendChild(s$("title", {}, "stress period " + (i + 1) + " " + s.name + ": " + big(v) + " acre-ft/yr"));
        svg.appendChild(r);
      }
    }
  } else {
    for (const s of series) {
      const pts = s.values.map((v, i) => (x(i) + bw / 2).toFixed(1) + "," + y(v * AFY).toFixed(1)).join(" ");
      svg.appendChild(s$("polyline", {points: pts, fill: "none", stroke: s.color, "stroke-width": 2}));
      if (n <= 60)
        s.values.forEach((v, i) => svg.appendChild(s$("circle", {cx: x(i) + bw / 2, cy: y(v * AFY), r: 2.5, fill: s.color})));
    }
  }
  let lx = L + 24 + title.length * 8.6;
  for (const s of series) {
    svg.appendChild(s$("rect", {x: lx, y: 7, width: 12, height: 10, fill: s.color}));
    svg.appendChild(s$("text", {x: lx + 16, y: 16, "font-size": 12}, s.name));
    lx += 26 + s.name.length * 6.6;
  }
  document.getElementById("chartbox").appendChild(svg);
  return svg;
}
const V = F.volumes;
const charts = [
  chart("Recharge by source", [
    {name: "canal", values: V.can, color: "#1f77b4"},
    {name: "deep perc. SW", values: V.dps, color: "#17becf"},
    {name: "deep perc. GW", values: V.dpg, color: "#2ca02c"},
    {name: "canal, no GIS", values: V.ngs, color: "#9467bd"},
    {name: "rim inflow", values: V.rim, color: "#8c564b"},
    {name: "precipitation", values: V.ppt, color: "#bcbd22"},
    {name: "SW returns", values: V.s2g, color: "#ff7f0e"}], true),
  chart("Pumping, injection and boundary flux", [
    {name: "agricultural pumping", values: V.ag, color: "#d62728"},
    {name: "M&I pumping", values: V.mip, color: "#e377c2"},
    {name: "M&I injection", values: V.mii, color: "#1f77b4"},
    {name: "boundary flux", values: V.bflux, color: "#7f7f7f"}], false),
  chart("Potential ET (MAXET over the cells)", [{name: "potential ET", values: V.pet, color: "#2e7d32"}], false)
].filter(Boolean);
if (!charts.length) document.getElementById("chartbox").appendChild($("p", {}, "No stress period was run."));

// Maps.
const INFO = {
  recharge: {title: "Final recharge array", units: "ft/day", pos: ["#f7fcb9", "#addd8e", "#41ab5d", "#1d6fa5", "#08306b"],
             neg: ["#fee0d2", "#a50f15"]},
  maxet: {title: "Maximum ET rate (MAXET)", units: "ft/day", pos: ["#fff7bc", "#fec44f", "#d95f0e", "#7f2704"],
          neg: ["#deebf7", "#08519c"]},
  wells: {title: "Well rates (pumping < 0)", units: "ft\u00b3/day", pos: ["#c6dbef", "#2171b5", "#08306b"],
          neg: ["#fcbba1", "#ef3b2c", "#67000d"]}
};
const ZERO = [255, 255, 255], INACTIVE = [200, 200, 200], CHD = [52, 52, 68];
const hex = h => [1, 3, 5].map(k => parseInt(h.substr(k, 2), 16));
function ramp(stops, n) {
  const out = [];
  for (let i = 0; i < n; i++) {
    const t = n === 1 ? 1 : i / (n - 1), f = t * (stops.length - 1), k = Math.min(Math.floor(f), stops.length - 2);
    const a = hex(stops[k]), b = hex(stops[k + 1]), u = f - k;
    out.push(a.map((c, j) => Math.round(c + (b[j] - c) * u)));
  }
  return out;
}
const css = c => "rgb(" + c.join(",") + ")";
async function inflate(id) {
  const text = document.getElementById(id).textContent.trim();
  const bin = atob(text), bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}
const sel = document.getElementById("period");
for (let i = 0; i < F.nsp; i++) sel.appendChild($("option", {value: i}, periodName(i)));
sel.appendChild($("option", {value: F.nsp}, "mean of all stress periods"));
sel.value = String(F.nsp);

async function maps() {
  const ncell = G.nrow * G.ncol, per = F.nsp + 1;
  const marks = await inflate("marks");
  if (marks.length !== ncell) throw new Error("cell marks: " + marks.length + " values for " + ncell + " cells");
  const panels = [];
  for (const m of F.maps) {
    const info = INFO[m.key];
    const codes = await inflate("map-" + m.key);
    if (codes.length !== ncell * per) throw new Error(m.key + " map: " + codes.length + " values for " + ncell * per);
    const pal = [ZERO].concat(ramp(info.pos, m.positive), ramp(info.neg, m.negative));
    const div = $("div", {class: "map"});
    div.appendChild($("h3", {}, info.title + " (" + info.units + ")"));
    const cv = $("canvas", {width: G.ncol, height: G.nrow, id: "canvas-" + m.key});
    cv.style.height = (360 * G.nrow / G.ncol) + "px";
    div.appendChild(cv);
    const ro = $("div", {class: "readout"}, "\u00a0");
    div.appendChild(ro);
    const lg = $("div", {class: "legend"});
    const sw = (c, label) => { const i = $("i"); i.style.background = css(c); lg.appendChild(i); lg.appendChild($("span", {}, label)); };
    const span = k => {
      const r = m.ranges[k - 1], a = Math.min(r[0], r[1]), b = Math.max(r[0], r[1]);
      return a === b ? fmt(a) : fmt(a) + " to " + fmt(b);
    };
    // Highest value first: positive classes, 0, negative classes.
    for (let k = m.positive; k >= 1; k--) sw(pal[k], span(k));
    sw(ZERO, "0");
    for (let k = m.positive + 1; k <= m.positive + m.negative; k++) sw(pal[k], span(k));
    sw(INACTIVE, "inactive");
    sw(CHD, "constant head");
    div.appendChild(lg);
    document.getElementById("mapbox").appendChild(div);
    const ctx = cv.getContext("2d");
    const img = ctx.createImageData(G.ncol, G.nrow);
    const label = (cell, s) => {
      if (marks[cell] === 1) return "inactive";
      if (marks[cell] === 2) return "constant head";
      const k = codes[cell * per + s];
      return (k === 0 ? "0" : span(k)) + " " + info.units;
    };
    const draw = s => {
      const d = img.data;
      for (let cell = 0; cell < ncell; cell++) {
        const c = marks[cell] === 1 ? INACTIVE : marks[cell] === 2 ? CHD : pal[codes[cell * per + s]] || ZERO;
        d[cell * 4] = c[0]; d[cell * 4 + 1] = c[1]; d[cell * 4 + 2] = c[2]; d[cell * 4 + 3] = 255;
      }
      ctx.putImageData(img, 0, 0);
    };
    cv.addEventListener("mousemove", ev => {
      const b = cv.getBoundingClientRect();
      const col = Math.min(G.ncol - 1, Math.floor((ev.clientX - b.left) / b.width * G.ncol));
      const row = Math.min(G.nrow - 1, Math.floor((ev.clientY - b.top) / b.height * G.nrow));
      if (row < 0 || col < 0) return;
      ro.textContent = "row " + (row + 1) + ", column " + (col + 1) + ": " + label(row * G.ncol + col, Number(sel.value));
    });
    panels.push(draw);
  }
  if (!panels.length) document.getElementById("mapbox").appendChild($("p", {}, "No map: no stress period was run."));
  const show = () => { for (const draw of panels) draw(Number(sel.value)); };
  sel.addEventListener("change", show);
  const step = d => { sel.selectedIndex = Math.max(0, Math.min(sel.options.length - 1, sel.selectedIndex + d)); show(); };
  document.getElementById("prev").addEventListener("click", () => step(-1));
  document.getElementById("next").addEventListener("click", () => step(1));
  show();
  document.getElementById("status").textContent = F.maps.length + " maps; inactive and constant-head columns marked";
}
function boxes() {
  const at = e => { const b = e.getBoundingClientRect(); return [b.left + scrollX, b.top + scrollY, b.width, b.height].map(Math.round).join(","); };
  charts.forEach((c, i) => { c.dataset.box = at(c); c.id = "chart-" + i; });
  for (const c of document.querySelectorAll("canvas")) c.dataset.box = at(c);
}
maps().then(() => { boxes(); document.body.dataset.state = "ready"; },
            e => { document.body.dataset.state = "error"; document.getElementById("status").textContent = "Problem: " + e.message;
                   console.error("report: " + e.message); });
})();
</script>
</body>
</html>
)PAGE";

}  // namespace varnock::report
