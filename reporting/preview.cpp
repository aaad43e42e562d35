#include "reporting/preview.h"
