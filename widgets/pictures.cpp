/*
 * Draws the program's pictures with QPainter on a 100 × 100 design canvas scaled to the asked
 * side, and caches each rendering by name and size. picture prepares a transparent antialiased
 * pixmap and the scale, then draw picks the figure by name. sheet, lines and person are pieces
 * that several figures reuse. Pen and brush carry over from one piece to the next within a figure,
 * so each step sets whatever it needs before drawing.
 */
#include "widgets/pictures.h"

#include "widgets/colors.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace widgets {
namespace {

// The dark outline colour shared by sheets, frames and strokes.
const QColor kInk(60, 60, 60);

// A page: a rounded rectangle filled with the colour and outlined in ink. Pen and brush stay set
// afterwards, and later strokes of the same figure inherit them unless they reset them.
void sheet(QPainter& p, const QRectF& r, const QColor& fill) {
    p.setPen(QPen(kInk, 2));
    p.setBrush(fill);
    p.drawRoundedRect(r, 4, 4);
}

// Spreads count grey text lines evenly down the rectangle, inset 8 units at each side.
void lines(QPainter& p, const QRectF& r, int count) {
    p.setPen(QPen(QColor(150, 150, 150), 3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < count; ++i) {
        // Dividing by count + 1 leaves equal gaps above the first line and below the last. With
        // count 3 over height 50 from top 8, the lines fall at y 20.5, 33 and 45.5.
        const double y = r.top() + r.height() * (i + 1) / (count + 1);
        p.drawLine(QPointF(r.left() + 8, y), QPointF(r.right() - 8, y));
    }
}

// A person scaled by s: a round head above c and a rounded body hanging from c, 0.64 s wide and
// 0.45 s tall. At s 50 and c (38, 52) the body spans x 22 to 54.
void person(QPainter& p, QPointF c, double s, const QColor& color) {
    // No outline, so both parts are flat filled shapes.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(c + QPointF(-s * 0.18, -s * 0.42), s * 0.36, s * 0.36);
    QPainterPath body;
    body.addRoundedRect(QRectF(c.x() - s * 0.32, c.y(), s * 0.64, s * 0.45), s * 0.2, s * 0.2);
    p.drawPath(body);
}

// Picks the figure by exact name. Several names share a branch and differ only in a detail tested
// inside it.
void draw(QPainter& p, const QString& name) {
    // Drawn on a 100 × 100 canvas.
    if (name == "fechar") {
        // White strokes on a transparent pixmap show only over a darker background behind the
        // picture.
        p.setPen(QPen(Qt::white, 9, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(28, 28), QPointF(72, 72));
        p.drawLine(QPointF(72, 28), QPointF(28, 72));
    } else if (name == "minimizar") {
        p.setPen(QPen(Qt::white, 9, Qt::SolidLine, Qt::RoundCap));
        // One low bar across the middle of the canvas at y 70.
        p.drawLine(QPointF(26, 70), QPointF(74, 70));
    } else if (name == "recibo" || name == "imprimir") {
        sheet(p, QRectF(18, 8, 64, 84), Qt::white);
        // Text lines on the upper 50 units, with the currency mark in the lower part.
        lines(p, QRectF(18, 8, 64, 50), 3);
        p.setPen(QPen(kOrange, 4));
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 18, QFont::Bold));
        p.drawText(QRectF(18, 56, 64, 32), Qt::AlignCenter, QStringLiteral("R$"));
        if (name == "imprimir") {
            // The printer body is drawn last and covers the band from y 60 to 86, including most
            // of the "R$".
            p.setPen(QPen(kInk, 2));
            p.setBrush(QColor(120, 120, 120));
            p.drawRoundedRect(QRectF(8, 60, 84, 26), 4, 4);
        }
    } else if (name == "mensal") {
        // A calendar page with the receipt's "R$" and a circling arrow.
        sheet(p, QRectF(14, 14, 64, 72), Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 128, 255));
        // A blue band across the page's top 16 units, with three rings at x 24, 42 and 60 rising
        // above the page edge.
        p.drawRect(QRectF(14, 14, 64, 16));
        p.setBrush(QColor(80, 80, 80));
        for (int i = 0; i < 3; ++i) p.drawRoundedRect(QRectF(24 + i * 18, 8, 6, 14), 2, 2);
        p.setPen(QPen(kOrange, 4));
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 16, QFont::Bold));
        p.drawText(QRectF(14, 34, 64, 40), Qt::AlignCenter, QStringLiteral("R$"));
        p.setPen(QPen(QColor(40, 160, 70), 6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // drawArc takes angles in sixteenths of a degree. Starting at 30° and sweeping 280° leaves
        // an 80° gap in the ring.
        p.drawArc(QRectF(58, 56, 34, 34), 30 * 16, 280 * 16);
        p.setBrush(QColor(40, 160, 70));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(86, 54), QPointF(96, 68), QPointF(80, 68)}));
    } else if (name == "cadastro" || name == "usuario") {
        // A blue person at full size. The register picture adds a smaller orange one to its lower
        // right, drawn after it so it overlaps.
        person(p, QPointF(38, 52), 50, QColor(0, 128, 255));
        if (name == "cadastro") person(p, QPointF(66, 58), 42, kOrange);
    } else if (name == "importar") {
        // A spreadsheet whose lines go, along the arrow, into the register.
        sheet(p, QRectF(6, 8, 52, 66), Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 160, 70));
        // A green header strip inside the sheet's outline, one unit in from it on each side.
        p.drawRect(QRectF(7, 9, 50, 13));
        p.setPen(QPen(QColor(150, 150, 150), 2));
        // Three row lines at y 35, 48 and 61, and one column line at x 24 from the header down to
        // the sheet's bottom.
        for (int i = 0; i < 3; ++i) p.drawLine(QPointF(7, 35 + i * 13), QPointF(57, 35 + i * 13));
        p.drawLine(QPointF(24, 22), QPointF(24, 73));
        p.setPen(QPen(kOrange, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // An elbow arrow: the shaft goes right from the sheet, then down to a filled head pointing
        // down at y 45.
        p.drawPolyline(QPolygonF({QPointF(62, 26), QPointF(80, 26), QPointF(80, 34)}));
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        p.drawPolygon(QPolygonF({QPointF(69, 32), QPointF(91, 32), QPointF(80, 45)}));
        person(p, QPointF(76, 72), 46, QColor(0, 128, 255));
    } else if (name == "emitente") {
        p.setPen(QPen(kInk, 2));
        p.setBrush(QColor(230, 230, 230));
        // A building: a grey block with orange door standing on its bottom edge at y 92.
        p.drawRect(QRectF(22, 20, 56, 72));
        p.setBrush(QColor(0, 128, 255));
        // Four rows of three blue windows, at x 30, 46 and 62 and y 28, 42, 56 and 70.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) p.drawRect(QRectF(30 + c * 16, 28 + r * 14, 9, 8));
        p.setBrush(kOrange);
        p.drawRect(QRectF(43, 78, 14, 14));
    } else if (name == "senha") {
        // A key: a ring whose right edge at x 52 meets the shaft, with two teeth hanging from it
        // at x 66 and 78.
        p.setPen(QPen(kOrange, 8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(34, 50), 18, 18);
        p.drawLine(QPointF(52, 50), QPointF(88, 50));
        p.drawLine(QPointF(78, 50), QPointF(78, 64));
        p.drawLine(QPointF(66, 50), QPointF(66, 60));
    } else if (name == "manual") {
        // A blue book with a white spine line at x 30 and a question mark centred on the cover to
        // its right.
        sheet(p, QRectF(20, 10, 60, 80), QColor(0, 128, 255));
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(QPointF(30, 10), QPointF(30, 90));
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 24, QFont::Bold));
        p.drawText(QRectF(30, 10, 50, 80), Qt::AlignCenter, QStringLiteral("?"));
    } else if (name == "relatorio" || name == "pagamento" || name == "recebimento") {
        sheet(p, QRectF(16, 8, 68, 84), Qt::white);
        // Bar colour by name: red for pagamento, green for recebimento, orange for relatorio.
        const QColor bar = name == "pagamento" ? QColor(220, 60, 60) : name == "recebimento" ? QColor(40, 160, 70) : kOrange;
        p.setPen(Qt::NoPen);
        p.setBrush(bar);
        // Three rising bars on a common base at y 82, 22, 38 and 52 units tall.
        p.drawRect(QRectF(26, 60, 10, 22));
        p.drawRect(QRectF(44, 44, 10, 38));
        p.drawRect(QRectF(62, 30, 10, 52));
        // One text line across the top 26 units, which falls at y 21.
        lines(p, QRectF(16, 8, 68, 26), 1);
    } else if (name == "resumo") {
        // A year at a glance: pairs of bars, green for what came in and red
        // for what went out, under the dashed line of the year before.
        sheet(p, QRectF(8, 8, 84, 84), Qt::white);
        p.setPen(QPen(kInk, 2));
        p.drawLine(QPointF(16, 80), QPointF(84, 80));
        // Fixed heights: the bars are a sample shape, not data.
        const double recebido[] = {30, 44, 38};
        const double pago[] = {20, 26, 32};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            const double x = 19 + i * 22;
            p.setBrush(QColor(40, 160, 70));
            // Pairs start at x 19, 41 and 63 and grow up from the axis at y 80, so the first green
            // bar spans y 50 to 80.
            p.drawRect(QRectF(x, 80 - recebido[i], 9, recebido[i]));
            p.setBrush(QColor(220, 60, 60));
            p.drawRect(QRectF(x + 9, 80 - pago[i], 9, pago[i]));
        }
        p.setPen(QPen(kOrange, 4, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(18, 40), QPointF(40, 30), QPointF(62, 36), QPointF(84, 18)}));
    } else if (name == "novo") {
        // A page with a green plus whose arms cross at (50, 52).
        sheet(p, QRectF(22, 10, 56, 80), Qt::white);
        p.setPen(QPen(QColor(40, 160, 70), 10, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(50, 34), QPointF(50, 70));
        p.drawLine(QPointF(32, 52), QPointF(68, 52));
    } else if (name == "alterar") {
        sheet(p, QRectF(16, 10, 56, 80), Qt::white);
        p.setPen(QPen(kOrange, 10, Qt::SolidLine, Qt::RoundCap));
        // A thick orange pencil stroke across the page's lower right, reaching past its right edge
        // at x 72.
        p.drawLine(QPointF(44, 76), QPointF(84, 30));
    } else if (name == "excluir") {
        p.setPen(QPen(QColor(220, 60, 60), 6));
        p.setBrush(Qt::NoBrush);
        // A red bin outline: body, lid line and a shorter handle above it.
        p.drawRect(QRectF(28, 30, 44, 60));
        p.drawLine(QPointF(20, 24), QPointF(80, 24));
        p.drawLine(QPointF(42, 16), QPointF(58, 16));
    } else if (name == "consultar") {
        p.setPen(QPen(QColor(0, 128, 255), 9, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // A blue magnifier: a ring of radius 24 and a handle from its lower right.
        p.drawEllipse(QPointF(42, 42), 24, 24);
        p.drawLine(QPointF(60, 60), QPointF(84, 84));
    } else if (name == "salvar") {
        p.setPen(QPen(kInk, 2));
        p.setBrush(QColor(0, 128, 255));
        // A blue diskette with a white shutter at the top and a white label at the bottom.
        p.drawRoundedRect(QRectF(16, 16, 68, 68), 6, 6);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(30, 16, 40, 24));
        p.drawRect(QRectF(28, 54, 44, 30));
    } else if (name == "cancelar") {
        p.setPen(QPen(QColor(220, 60, 60), 9));
        p.setBrush(Qt::NoBrush);
        // A red ring with a diagonal bar from lower left to upper right.
        p.drawEllipse(QPointF(50, 50), 32, 32);
        p.drawLine(QPointF(28, 72), QPointF(72, 28));
    } else if (name == "pravolin") {
        sheet(p, QRectF(14, 6, 72, 88), Qt::white);
        lines(p, QRectF(14, 6, 72, 46), 3);
        p.setPen(Qt::NoPen);
        p.setBrush(kLoginBlue);
        // A check mark inside a filled circle, under three text lines.
        p.drawEllipse(QPointF(50, 72), 16, 16);
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(42, 72), QPointF(48, 78));
        p.drawLine(QPointF(48, 78), QPointF(59, 65));
    } else if (name == "abrir") {
        p.setPen(QPen(kInk, 2));
        p.setBrush(QColor(250, 200, 80));
        // A folder: the back panel first, then a lighter front slanted so its top edge reaches x
        // 92.
        p.drawRect(QRectF(10, 26, 70, 56));
        p.setBrush(QColor(255, 220, 120));
        p.drawPolygon(QPolygonF({QPointF(22, 44), QPointF(92, 44), QPointF(80, 82), QPointF(10, 82)}));
    } else if (name == "gravar") {
        // Same drawing as salvar. The cache keeps the two names apart, so each is rendered once
        // per size.
        draw(p, QStringLiteral("salvar"));
    } else if (name == "exportar" || name == "pdf") {
        sheet(p, QRectF(14, 8, 60, 84), Qt::white);
        if (name == "pdf") {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(200, 30, 30));
            // A red label with white PDF text across the lower part, wider than the page itself.
            p.drawRoundedRect(QRectF(8, 52, 84, 32), 5, 5);
            p.setPen(Qt::white);
            p.setFont(QFont(QStringLiteral("DejaVu Sans"), 17, QFont::Bold));
            p.drawText(QRectF(8, 52, 84, 32), Qt::AlignCenter, QStringLiteral("PDF"));
        } else {
            // Text lines and a green arrow pointing right, out past the page edge at x 74 to x 86.
            lines(p, QRectF(14, 8, 60, 60), 3);
            p.setPen(QPen(QColor(40, 160, 70), 9, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(44, 74), QPointF(86, 74));
            p.drawLine(QPointF(72, 60), QPointF(86, 74));
            p.drawLine(QPointF(72, 88), QPointF(86, 74));
        }
    } else if (name == "zoommais" || name == "zoommenos" || name == "localizar") {
        // Zoom and search share the magnifier; the mark inside tells them apart. localizar gets
        // two blue text lines, the zooms an orange minus, and zoommais also a vertical stroke.
        p.setPen(QPen(kInk, 8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(42, 42), 27, 27);
        p.drawLine(QPointF(62, 62), QPointF(88, 88));
        p.setPen(QPen(name == "localizar" ? QColor(0, 128, 255) : kOrange, 7, Qt::SolidLine, Qt::RoundCap));
        if (name == "localizar") {
            p.drawLine(QPointF(30, 36), QPointF(54, 36));
            p.drawLine(QPointF(30, 48), QPointF(48, 48));
        } else {
            p.drawLine(QPointF(29, 42), QPointF(55, 42));
            if (name == "zoommais") p.drawLine(QPointF(42, 29), QPointF(42, 55));
        }
    } else if (name == "paginainteira") {
        sheet(p, QRectF(26, 12, 48, 76), Qt::white);
        p.setPen(QPen(kOrange, 6, Qt::SolidLine, Qt::RoundCap));
        // Four corner brackets, one at each canvas corner, each arm 12 units long and pointing
        // inward.
        for (const QPointF& c : {QPointF(12, 6), QPointF(88, 6), QPointF(12, 94), QPointF(88, 94)}) {
            // For the corner (88, 6), dx is -12 and dy is 12, so the arms run left and down.
            const double dx = c.x() < 50 ? 12 : -12, dy = c.y() < 50 ? 12 : -12;
            p.drawLine(c, c + QPointF(dx, 0));
            p.drawLine(c, c + QPointF(0, dy));
        }
    } else if (name == "estrutura") {
        p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap));
        // An outline tree: a trunk at x 20 and three branches at y 24, 50 and 76, each leading to
        // a blue item bar.
        p.drawLine(QPointF(20, 18), QPointF(20, 82));
        for (int i = 0; i < 3; ++i) {
            const double y = 24 + i * 26;
            p.drawLine(QPointF(20, y), QPointF(32, y));
            // The pen switches to blue for the bar and back to ink each round, so every branch
            // stub is drawn in ink.
            p.setPen(QPen(QColor(0, 128, 255), 8, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(42, y), QPointF(84, y));
            p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap));
        }
    } else if (name == "miniaturas") {
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                // A 2 × 2 grid of small pages, 40 units apart across and 44 down.
                sheet(p, QRectF(14 + j * 40, 8 + i * 44, 32, 40), Qt::white);
                // The line rectangle is 4 units wider than the page on each side. With the 8-unit
                // inset, the first page's lines run from x 18 to 42 inside its 14 to 46 edges.
                lines(p, QRectF(10 + j * 40, 8 + i * 44, 40, 40), 2);
            }
    } else if (name == "configurarpagina") {
        sheet(p, QRectF(30, 8, 60, 84), Qt::white);
        p.setPen(QPen(kOrange, 3, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // A dashed orange frame 10 units inside the page on every side.
        p.drawRect(QRectF(40, 18, 40, 64));
        p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap));
        // A double-headed vertical arrow left of the page, with heads at y 22 and 78.
        p.drawLine(QPointF(14, 22), QPointF(14, 78));
        p.drawLine(QPointF(14, 22), QPointF(7, 32));
        p.drawLine(QPointF(14, 22), QPointF(21, 32));
        p.drawLine(QPointF(14, 78), QPointF(7, 68));
        p.drawLine(QPointF(14, 78), QPointF(21, 68));
    } else if (name == "ferramentas") {
        p.setPen(QPen(kInk, 12, Qt::SolidLine, Qt::RoundCap));
        // A wrench: an ink handle, an open jaw drawn as a 270° arc at the upper end, and an orange
        // grip stroke at the lower end.
        p.drawLine(QPointF(28, 72), QPointF(66, 34));
        p.setPen(QPen(kInk, 6));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(56, 14, 30, 30), 120 * 16, 270 * 16);
        p.setPen(QPen(kOrange, 12, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(22, 78), QPointF(30, 70));
    } else if (name == "editar") {
        sheet(p, QRectF(12, 8, 56, 80), Qt::white);
        lines(p, QRectF(12, 8, 56, 50), 3);
        p.setPen(QPen(QColor(0, 128, 255), 11, Qt::SolidLine, Qt::RoundCap));
        // A blue pencil across the page's lower right, with a thin ink tip below it ending at (42,
        // 92).
        p.drawLine(QPointF(48, 84), QPointF(86, 42));
        p.setPen(QPen(kInk, 3));
        p.drawLine(QPointF(42, 92), QPointF(48, 84));
    } else if (name == "primeira" || name == "anterior" || name == "proxima" || name == "ultima") {
        // One drawing serves all four names. The end pictures add a bar at x 20 to 30 and move the
        // triangle's point from x 28 to 36 to leave room for it.
        const bool back = name == "primeira" || name == "anterior";
        const bool end = name == "primeira" || name == "ultima";
        // save and restore keep the mirror within this branch.
        p.save();
        if (!back) {
            // Forward pictures are mirrored about x 50: translate by 100, then flip x, so the
            // point at 28 lands at 72.
            p.translate(100, 0);
            p.scale(-1, 1);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 128, 255));
        p.drawPolygon(QPolygonF({QPointF(end ? 36 : 28, 50), QPointF(74, 20), QPointF(74, 80)}));
        if (end) p.drawRect(QRectF(20, 20, 10, 60));
        p.restore();
    } else if (name == "fecharjanela") {
        // A red cross, thicker and wider than the white cross of fechar.
        p.setPen(QPen(QColor(220, 60, 60), 11, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(24, 24), QPointF(76, 76));
        p.drawLine(QPointF(76, 24), QPointF(24, 76));
    } else if (name == "email") {
        // An envelope with its flap, and a small sheet coming out of it.
        sheet(p, QRectF(30, 6, 44, 50), Qt::white);
        // The sheet is drawn before the envelope, so only its part above y 34 shows.
        p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(255, 200, 120));
        p.drawRect(QRectF(10, 34, 80, 56));
        p.setBrush(Qt::NoBrush);
        // The flap's V meets at (50, 66); the two lower lines are the envelope's side folds.
        p.drawPolyline(QPolygonF({QPointF(10, 34), QPointF(50, 66), QPointF(90, 34)}));
        p.drawLine(QPointF(10, 90), QPointF(40, 62));
        p.drawLine(QPointF(90, 90), QPointF(60, 62));
    } else if (name == "backup" || name == "restaurar") {
        // A database drum, with an arrow into a box (backup) or back out of it (restore).
        p.setPen(QPen(kInk, 2));
        // The drum: a body, a bottom ellipse at y 58 to 74 for its base, and a lighter top ellipse
        // drawn last so it covers the body's upper edge.
        p.setBrush(QColor(0, 128, 255));
        p.drawRect(QRectF(12, 18, 44, 50));
        p.drawEllipse(QRectF(12, 58, 44, 16));
        p.setBrush(QColor(90, 170, 255));
        p.drawEllipse(QRectF(12, 10, 44, 16));
        p.setBrush(QColor(230, 230, 230));
        // The grey box at the lower right that the arrow goes into or comes out of.
        p.drawRoundedRect(QRectF(58, 62, 34, 28), 3, 3);
        p.setPen(QPen(kOrange, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const bool saving = name == "backup";
        // Backup runs from the drum's side at (58, 30) down to just above the box at (75, 56).
        // Restore runs from the box top at (75, 58) back up to (60, 28).
        const QPointF from = saving ? QPointF(58, 30) : QPointF(75, 58);
        const QPointF to = saving ? QPointF(75, 56) : QPointF(60, 28);
        p.drawLine(from, to);
        const QPointF tip = to;
        // The head is two strokes from the tip. For backup they go up 12 and left 11 up 3; for
        // restore they go right 12 and down 12.
        const QPointF back = saving ? QPointF(0, -12) : QPointF(12, 0);
        const QPointF side = saving ? QPointF(-11, -3) : QPointF(0, 12);
        p.drawLine(tip, tip + back);
        p.drawLine(tip, tip + side);
    } else {
        // Any other name gets a plain ink frame, so an unknown name still yields a visible
        // picture.
        p.setPen(QPen(kInk, 2));
        p.drawRect(QRectF(10, 10, 80, 80));
    }
}

}  // namespace

// Returns the cached pixmap for the name at that side, rendering it on the first request.
QPixmap picture(const QString& name, int side) {
    // The cache is never emptied, so it keeps one pixmap for each distinct name and side asked
    // for.
    static QHash<QString, QPixmap> cache;
    // A key such as "salvar@32" joins name and side, so each size is rendered separately.
    const QString key = name + '@' + QString::number(side);
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    QPixmap pm(side, side);
    // The transparent fill lets only the drawn shapes cover what lies behind the picture.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Scales the 100-unit design to the asked side; at side 32 each unit is 0.32 pixels.
    p.scale(side / 100.0, side / 100.0);
    draw(p, name);
    // The painter is ended before the pixmap is stored and returned.
    p.end();
    cache.insert(key, pm);
    return pm;
}

}  // namespace widgets
