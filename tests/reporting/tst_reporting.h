/*
 * Declares the reporting test class for Qt Test, which runs each private slot as one test
 * function. A slot with a _data partner runs once for every row that partner adds to the test
 * table. The slots cover the reporting code from looking up objects and loading report files,
 * through number formatting, page breaks and fitting text, to pictures, PDF output and pages
 * written to disk or streamed.
 */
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
    void loaderRefusesNumbersOutOfRange_data();
    void loaderRefusesNumbersOutOfRange();
    void numericFormat_data();
    void numericFormat();
    void pageBreaksRepeatHeaderAndSummaryOnce_data();
    void pageBreaksRepeatHeaderAndSummaryOnce();
    void textIsCutAtTheBottomEdge();
    void shrinkToFitKeepsTheWholeText_data();
    void shrinkToFitKeepsTheWholeText();
    void longTextsWrapIntoLinesThatFit_data();
    void longTextsWrapIntoLinesThatFit();
    void pictureViewKeepsItsCopyAndEmptyPrintsNothing();
    void applicationTextPrintsLiterally();
    void secondRunShowsOnlyItsOwnPages();
    void autoWidthAndBandCentring();
    void alignedTextsEndWhereTheirWidthSays_data();
    void alignedTextsEndWhereTheirWidthSays();
    void pdfPlacesTextWhereThePageSays();
    void pagesOnDiskAreThePagesInMemory_data();
    void pagesOnDiskAreThePagesInMemory();
    void pageListKeepsHandMadeItems();
    void streamedPagesAreThePreparedPages();
    void onlyOverflowingTextsAreClipped_data();
    void onlyOverflowingTextsAreClipped();
    void keptPenAndFontDrawAsFreshOnes();
    void streamedPdfIsTheExportedPdf();
};
