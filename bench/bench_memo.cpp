// A memo of 100,000 characters on the one-receipt layout: preparing the page
// wraps the whole text (only what fits the view is drawn). Once as words,
// once as a single word broken between characters. Goal: each under 1 s
// (wrapping that measures every candidate line again took minutes).
#include "reporting/builtintemplates.h"
#include "reporting/reportengine.h"
#include "widgets/fonts.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    widgets::installFonts();
    reporting::LoadResult loaded = reporting::loadBuiltInTemplate(QStringLiteral("recibo1"));
    if (!loaded.report) {
        std::printf("%s\n", qPrintable(loaded.error));
        return 1;
    }
    reporting::Template& layout = *loaded.report;
    QString words;
    while (words.size() < 100000) words += QStringLiteral("Serviços de manutenção da sala número %1, ").arg(words.size());
    const QList<std::pair<const char*, QString>> texts = {{"words", words.left(100000)},
                                                          {"one word", QString(100000, QLatin1Char('W'))}};
    for (const auto& [name, text] : texts) {
        layout.findObject(QStringLiteral("referente"))->setText(text);
        reporting::ReportEngine engine(&layout);
        QElapsedTimer clock;
        clock.start();
        const int pages = int(engine.prepare().pages.size());
        std::printf("memo of %lld characters (%s): %d page prepared in %.0f ms (goal: under 1000 ms)\n",
                    static_cast<long long>(text.size()), name, pages, clock.nsecsElapsed() / 1e6);
    }
    return 0;
}
