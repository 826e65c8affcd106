// Draws each area of areas.json as a browser shows a vector web map: MapLibre GL in headless
// Chromium (WebGL through SwiftShader), the published Protomaps style ("light", German names)
// over the area's layers, glyphs from a font package, everything served from 127.0.0.1 by this
// script. For every device pixel ratio it writes the screenshot and, for the road tests' truth,
// where the page itself projects each vertex of the area's chains (device pixels, with the
// middle of pixel (i, j) at (i, j)).
//
//   node render.mjs AREAS.json WORKDIR OUTDIR
//
// WORKDIR holds <area>.json from osm_layers.py; OUTDIR receives <area>-vector-<dpr>.png and
// <area>-vector-<dpr>.lines.json.
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import {fileURLToPath} from "node:url";
import {chromium} from "playwright-core";
import {layers, namedFlavor} from "@protomaps/basemaps";

const here = path.dirname(fileURLToPath(import.meta.url));
const modules = path.join(here, "node_modules");
const ratios = [{tag: "dpr1", ratio: 1}, {tag: "dpr15", ratio: 1.5}];

// The style: Protomaps' layers, each reading its own GeoJSON source (one per schema layer, as
// a GeoJSON source has no source layers). Layers that need the style's sprite sheet (one-way
// arrows, route shields, points of interest, town dots) are left out: no sprite is served.
// The font package has no "Medium" weight; those labels take the bold face.
function makeStyle(origin, data) {
    const out = [];
    for (const layer of layers("protomaps", namedFlavor("light"), {lang: "de"})) {
        if (layer.layout && layer.layout["icon-image"]) {
            continue;
        }
        const copy = JSON.parse(JSON.stringify(layer).replaceAll("Noto Sans Medium", "Noto Sans Bold"));
        if (copy.source) {
            copy.source = "pm_" + copy["source-layer"];
            delete copy["source-layer"];
        }
        out.push(copy);
    }
    const sources = {};
    for (const name of ["earth", "landcover", "landuse", "water", "buildings", "roads", "boundaries", "pois", "places"]) {
        sources["pm_" + name] = {type: "geojson", tolerance: 0, maxzoom: 18,
            data: data.layers[name] || {type: "FeatureCollection", features: []}};
    }
    return {version: 8, glyphs: origin + "/fonts/{fontstack}/{range}.pbf", sources, layers: out};
}

// Files the page asks for: the page, MapLibre's build and the glyph ranges.
function serve(request, response) {
    const url = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    let file = null;
    if (url === "/page.html") {
        file = path.join(here, "page.html");
    } else if (url.startsWith("/maplibre/")) {
        file = path.join(modules, "maplibre-gl", "dist", path.basename(url));
    } else if (url.startsWith("/fonts/")) {
        const [stack, range] = url.slice("/fonts/".length).split("/");
        file = path.join(modules, "qwant-maps-fonts", "dist", stack.split(",")[0], path.basename(range));
    }
    const types = {".html": "text/html", ".mjs": "text/javascript", ".css": "text/css", ".pbf": "application/x-protobuf"};
    if (!file || !fs.existsSync(file)) {
        console.log(`  not served: ${url}`);
        response.writeHead(404);
        response.end();
        return;
    }
    response.writeHead(200, {"Content-Type": types[path.extname(file)] || "application/octet-stream"});
    fs.createReadStream(file).pipe(response);
}

async function drawOne(origin, area, data, ratio, outBase) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "kelvaro-vector-"));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: "/usr/bin/chromium", headless: true,
        args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
        viewport: {width: area.width, height: area.height}, deviceScaleFactor: ratio.ratio});
    try {
        const page = await context.newPage();
        page.on("console", (m) => console.log(`  [page] ${m.text()}`));
        await page.goto(origin + "/page.html");
        await page.waitForFunction(() => window.mapReady === true);
        const canvas = await page.evaluate(([style, view]) => window.showMap(style, view),
            [makeStyle(origin, data), {center: area.center, zoom: area.zoom}]);
        const expected = `${Math.round(area.width * ratio.ratio)}x${Math.round(area.height * ratio.ratio)}`;
        if (canvas !== expected) {
            throw new Error(`canvas ${canvas}, expected ${expected}`);
        }
        await page.screenshot({path: outBase + ".png", clip: {x: 0, y: 0, width: area.width, height: area.height}});
        const css = await page.evaluate((lines) => window.projectLines(lines), data.chains.map((c) => c.lonlat));
        const chains = data.chains.map((c, i) => ({
            id: c.id, kind: c.kind, name: c.name, lonlat: c.lonlat,
            points: css[i].map(([x, y]) => [x * ratio.ratio - 0.5, y * ratio.ratio - 0.5])}));
        fs.writeFileSync(outBase + ".lines.json", JSON.stringify({
            image: [area.width * ratio.ratio, area.height * ratio.ratio], ratio: ratio.ratio,
            zoom: area.zoom, center: area.center, chains}));
        console.log(`${path.basename(outBase)}: ${canvas}, ${chains.length} chains`);
    } finally {
        await context.close();
        fs.rmSync(profile, {recursive: true, force: true});
    }
}

async function main() {
    const [areasFile, workDir, outDir] = process.argv.slice(2);
    if (!outDir) {
        console.error("usage: node render.mjs AREAS.json WORKDIR OUTDIR");
        process.exit(2);
    }
    const areas = JSON.parse(fs.readFileSync(areasFile, "utf8"));
    const server = http.createServer(serve);
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const origin = `http://127.0.0.1:${server.address().port}`;
    try {
        for (const area of areas) {
            const data = JSON.parse(fs.readFileSync(path.join(workDir, area.name + ".json"), "utf8"));
            for (const ratio of ratios) {
                await drawOne(origin, area, data, ratio, path.join(outDir, `${area.name}-vector-${ratio.tag}`));
            }
        }
    } finally {
        server.close();
    }
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
