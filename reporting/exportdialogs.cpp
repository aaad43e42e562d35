#include "reporting/exportdialogs.h"
