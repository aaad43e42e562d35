#pragma once
#include <QObject>

// Its own header: moc does not read the raw string literals of the test file.
class TstReporting : public QObject {
    Q_OBJECT
private slots:
    void findObjectIgnoresAsciiCaseOnly_data();
    void findObjectIgnoresAsciiCaseOnly();
    void loaderRefusesDamagedFiles_data();
    void loaderRefusesDamagedFiles();
    void numericFormat_data();
    void numericFormat();
    void pageBreaksRepeatHeaderAndSummaryOnce_data();
    void pageBreaksRepeatHeaderAndSummaryOnce();
    void textIsCutAtTheBottomEdge();
    void pictureViewKeepsItsCopyAndEmptyPrintsNothing();
    void applicationTextPrintsLiterally();
    void secondRunShowsOnlyItsOwnPages();
    void autoWidthAndBandCentring();
    void alignedTextsEndWhereTheirWidthSays_data();
    void alignedTextsEndWhereTheirWidthSays();
    void pdfPlacesTextWhereThePageSays();
};
