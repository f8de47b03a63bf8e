#include "store/dm.h"

TDM* DM = nullptr;
