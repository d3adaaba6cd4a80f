#include "platform/file_replacement.h"
