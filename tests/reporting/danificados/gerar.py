#!/usr/bin/env python3
"""Writes the damaged files of this folder: prepared pages (.prp) and report
templates (.json). Each is a well-formed file of its format, hash included,
with one number out of what a page can hold, so that only the range checks
of the opener and of the loader can refuse it; "bom" is the same file
undamaged. Run it from this folder after a change of a format; the tests
read the files as they are."""
import copy
import hashlib
import json
import math
import struct

SIGNATURE = b"PRAVOLIN-PAGINAS"
VERSION = 1


def u8(v): return struct.pack(">B", v)
def i32(v): return struct.pack(">i", v)
def u32(v): return struct.pack(">I", v)
def f64(v): return struct.pack(">d", v)
def text(s): return u32(0xFFFFFFFF) if s is None else u32(len(s.encode("utf-16-be"))) + s.encode("utf-16-be")
def data(b): return u32(0xFFFFFFFF) if b is None else u32(len(b)) + b


def item(kind=1, rect=(100, 100, 400, 80), frm=(0, 0), to=(0, 0), origin=(104, 160), txt="Página 1",
         family="DejaVu Sans", pixels=20, weight=400, pen=1.0, style=1):
    out = u8(kind) + b"".join(f64(v) for v in rect) + f64(frm[0]) + f64(frm[1]) + f64(to[0]) + f64(to[1])
    out += f64(origin[0]) + f64(origin[1]) + text(txt)
    out += text(family) + i32(pixels) + i32(weight) + u8(0) + u8(0) + u8(0) + u8(1)
    out += u8(1) + u32(0xFF000000)
    out += f64(pen) + u8(style) + data(None) + text("Titulo")
    return out


def page(width=210.0, height=297.0, items=None, count=None):
    items = [item()] if items is None else items
    return f64(width) + f64(height) + u32(len(items) if count is None else count) + b"".join(items)


def report(pages, count=None):
    return u32(len(pages) if count is None else count) + b"".join(pages)


def write(name, payload):
    header = SIGNATURE + u32(VERSION) + struct.pack(">q", len(payload)) + hashlib.sha256(payload).digest()
    with open(name, "wb") as f:
        f.write(header + payload)


write("bom.prp", report([page()]))
write("pagina-infinita.prp", report([page(width=math.inf)]))
write("pagina-nan.prp", report([page(height=math.nan)]))
write("pagina-1e308.prp", report([page(width=1e308)]))
write("pagina-2e31mm.prp", report([page(width=2.0 ** 31)]))
write("pagina-zero.prp", report([page(width=0.0)]))
write("pagina-negativa.prp", report([page(height=-297.0)]))
write("pagina-2001mm.prp", report([page(height=2001.0)]))
write("item-longe.prp", report([page(items=[item(rect=(1e9, 100, 400, 80))])]))
write("item-largura-infinita.prp", report([page(items=[item(rect=(100, 100, math.inf, 80))])]))
write("origem-nan.prp", report([page(items=[item(origin=(math.nan, 160))])]))
write("linha-2e31.prp", report([page(items=[item(kind=3, to=(2.0 ** 31, 10))])]))
write("caneta-negativa.prp", report([page(items=[item(kind=3, pen=-5.0)])]))
write("caneta-infinita.prp", report([page(items=[item(kind=3, pen=math.inf)])]))
write("fonte-zero.prp", report([page(items=[item(pixels=0)])]))
write("fonte-negativa.prp", report([page(items=[item(pixels=-12)])]))
write("fonte-enorme.prp", report([page(items=[item(pixels=100000)])]))
write("itens-demais.prp", report([page(count=0x7FFFFFFF)]))
write("paginas-demais.prp", report([page()], count=0x7FFFFFFF))


TEMPLATE = {
    "report": "danificado", "units": "mm",
    "pages": [{
        "name": "Page1", "paperWidth": 210, "paperHeight": 297,
        "margins": {"left": 5, "right": 5, "top": 5, "bottom": 5},
        "bands": [{
            "name": "ReportTitle1", "kind": "reportTitle", "height": 20,
            "views": [{"name": "Memo1", "kind": "memo", "left": 10, "top": 5, "width": 50, "height": 5,
                       "text": "Olá", "font": {"family": "Arial", "height": 13},
                       "frame": {"sides": "all", "width": 1}}],
        }],
    }],
}


def template(name, change=None, raw=None):
    t = copy.deepcopy(TEMPLATE)
    if change:
        change(t)
    text = json.dumps(t, ensure_ascii=False, indent=1)
    if raw:
        text = text.replace(*raw)
    with open(name, "w", encoding="utf-8") as f:
        f.write(text + "\n")


def page(t): return t["pages"][0]
def band(t): return page(t)["bands"][0]
def view(t): return band(t)["views"][0]


template("bom.json")
template("papel-zero.json", lambda t: page(t).update(paperWidth=0))
template("papel-1e308.json", lambda t: page(t).update(paperHeight=1e308))
template("papel-2001mm.json", lambda t: page(t).update(paperWidth=2001))
template("papel-infinito.json", raw=('"paperHeight": 297', '"paperHeight": 1e400'))
template("margem-negativa.json", lambda t: page(t)["margins"].update(left=-10))
template("margem-enorme.json", lambda t: page(t)["margins"].update(top=1e300))
template("faixa-alta.json", lambda t: band(t).update(height=1e12))
template("objeto-longe.json", lambda t: view(t).update(left=1e9))
template("objeto-acima.json", lambda t: view(t).update(top=-20000))
template("largura-1e308.json", lambda t: view(t).update(width=1e308))
template("altura-negativa.json", lambda t: view(t).update(height=-5))
template("fonte-fracao.json", lambda t: view(t)["font"].update(height=0.2))
template("fonte-enorme.json", lambda t: view(t)["font"].update(height=5000))
template("moldura-larga.json", lambda t: view(t)["frame"].update(width=1e6))
