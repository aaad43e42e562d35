#pragma once
#include "reporttemplate.h"
#include <QByteArray>
#include <QString>
#include <optional>

namespace reporting {

// Report templates are kept as JSON documents of our own:
//
// { "report": "rptEvento", "units": "mm" | "px" (positions and sizes; default "px"),
//   "datasets": [ { "name": "fdsEvento", "userName": "qryEvento" } ],
//   "pages": [ { "name": "Page1", "paperWidth": 210, "paperHeight": 297,   (always mm)
//                "margins": { "left": 5, "right": 5, "top": 10, "bottom": 15 },   (always mm)
//                "bands": [ { "name": "MasterData1", "kind": "masterData", "height": 20,
//                             "dataset": "qryEvento",
//                             "views": [ { "name": "Memo1", "kind": "memo",
//                                          "left": 0, "top": 0, "width": 50, "height": 5,
//                                          "text": "..." or ["line", ...],
//                                          "font": { "family": "Arial", "height": 13,
//                                                    "bold": false, "color": "#000000" },
//                                          "background": "#808080",
//                                          "frame": { "sides": ["left","top","right","bottom"] | "all",
//                                                     "style": "solid"|"dotted"|"squareDotted",
//                                                     "width": 1, "color": "#000000" },
//                                          "hAlign": "left"|"center"|"right", "vAlign": "top"|"center",
//                                          "wordWrap": true, "autoWidth": false,
//                                          "shrinkToFit": 9 (smallest font height, px),
//                                          "bandAlign": "none"|"center",
//                                          "format": { "kind": "text"|"numeric", "text": "%2.2n",
//                                                      "decimalSeparator": "," } } ] } ] } ] }
//
// Band kinds: reportTitle, pageHeader, masterData, reportSummary.
// View kinds: memo, sysMemo, picture, line, shape. Font heights and frame
// widths are engine pixels whatever the units.
struct LoadResult {
    std::optional<Template> report;  // empty when the document was refused
    QString error;                   // Portuguese, names what is wrong and where
};

LoadResult loadTemplate(const QByteArray& json);
LoadResult loadTemplateFile(const QString& path);

}  // namespace reporting
