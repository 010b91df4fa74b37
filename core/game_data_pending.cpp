// Rules called by InitData, the linking and the answers; filled by the rules work.
#include "core/game_data.h"
