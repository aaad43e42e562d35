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

private:
    QString message_;
    long gdsCode_;
    int sqlCode_;
    QList<long> codes_;
    int systemError_ = 0;
};

// What a failure means for the user, in Portuguese: what happened and what to
// do, then the engine's own text for support. Errors of our own (already in
// Portuguese) and failures the table does not know keep their text. The
// default error box and pravolin-cli both show errors through here.
QString userMessage(const std::exception& error);

}  // namespace db
