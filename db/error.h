#pragma once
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

private:
    QString message_;
    long gdsCode_;
    int sqlCode_;
};

}  // namespace db
