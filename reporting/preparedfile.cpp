#include "reporting/preparedfile.h"
