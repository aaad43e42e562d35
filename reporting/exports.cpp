#include "reporting/exports.h"
