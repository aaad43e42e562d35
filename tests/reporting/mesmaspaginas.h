#pragma once
// Two prepared pages compared item by item, for the tests of the page list
// and of the prepared-pages file.
#include "displaylist.h"

#include <QtTest>

namespace reporting {

enum class Comparison {
    Whole,    // every field as it is (pages kept in memory or in the page list's file)
    AsSaved,  // what a prepared-pages file keeps: the font's family, size, weight,
              // italic and hinting; pictures by their pixels; not the clip
};

inline void comparePages(const PreparedPage& got, const PreparedPage& want, Comparison how = Comparison::Whole)
{
    QCOMPARE(got.widthMm, want.widthMm);
    QCOMPARE(got.heightMm, want.heightMm);
    QCOMPARE(got.items.size(), want.items.size());
    for (qsizetype i = 0; i < want.items.size(); ++i) {
        const DrawItem& x = want.items.at(i);
        const DrawItem& y = got.items.at(i);
        QCOMPARE(y.kind, x.kind);
        QCOMPARE(y.rect, x.rect);
        QCOMPARE(y.from, x.from);
        QCOMPARE(y.to, x.to);
        QCOMPARE(y.origin, x.origin);
        QCOMPARE(y.text, x.text);
        QCOMPARE(y.color, x.color);
        QCOMPARE(y.penWidth, x.penWidth);
        QCOMPARE(y.penStyle, x.penStyle);
        QCOMPARE(y.viewName, x.viewName);
        if (how == Comparison::Whole) {
            QCOMPARE(y.font, x.font);
            QCOMPARE(y.image, x.image);
            QCOMPARE(y.clip, x.clip);
        } else {
            QCOMPARE(y.font.family(), x.font.family());
            QCOMPARE(y.font.pixelSize(), x.font.pixelSize());
            QCOMPARE(y.font.weight(), x.font.weight());
            QCOMPARE(y.font.italic(), x.font.italic());
            QCOMPARE(y.font.hintingPreference(), x.font.hintingPreference());
            QCOMPARE(y.image.convertToFormat(QImage::Format_ARGB32), x.image.convertToFormat(QImage::Format_ARGB32));
        }
    }
}

}  // namespace reporting
