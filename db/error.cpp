#include "db/error.h"

namespace db {

Error::Error(const QString& message, long gdsCode, int sqlCode)
    : std::runtime_error(message.toStdString()), message_(message), gdsCode_(gdsCode), sqlCode_(sqlCode) {}

}  // namespace db
