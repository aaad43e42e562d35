#pragma once
#include <QList>
#include <QString>
#include <stdexcept>

namespace db {

// Every failure of the data layer: the client library's or the server's own
// text, or a refusal of our own (a character the database cannot store).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, long gdsCode = 0, int sqlCode = 0);
    QString message() const { return message_; }
    long gdsCode() const { return gdsCode_; }
    int sqlCode() const { return sqlCode_; }

    // Every engine code of the status, the first one first, and the
    // operating system's error number it carried (0 when none).
    QList<long> codes() const { return codes_.isEmpty() && gdsCode_ ? QList<long>{gdsCode_} : codes_; }
    int systemError() const { return systemError_; }
    void setDetails(const QList<long>& codes, int systemError) {
        codes_ = codes;
        systemError_ = systemError;
    }
    // The database file an attach to it failed on (the embedded engine's;
    // empty for a server's database and for every other failure).
    QString databaseFile() const { return databaseFile_; }
    void setDatabaseFile(const QString& path) { databaseFile_ = path; }

private:
    QString message_;
    long gdsCode_;
    int sqlCode_;
    QList<long> codes_;
    int systemError_ = 0;
    QString databaseFile_;
};

// The server's validation found damage: its "Summary of validation errors"
// (gfix's message 24, which ibase.h does not name), followed by what it found.
inline constexpr long kValidationErrors = 335740952L;

// What a failure means for the user, in Portuguese: what happened and what to
// do, then the engine's own text for support. Errors of our own (already in
// Portuguese) and failures the table does not know keep their text. The
// default error box and pravolin-cli both show errors through here.
QString userMessage(const std::exception& error);

// Whether the engine's error says that the database itself is damaged (pages
// of the wrong type or unreadable, records that do not decompress, names that
// are not text, the engine's consistency check, the validation's findings):
// the failures userMessage explains as a damaged database, and the ones
// pravolin-cli verificar tells apart from a database it could not reach.
bool saysDamaged(const std::exception& error);

}  // namespace db
