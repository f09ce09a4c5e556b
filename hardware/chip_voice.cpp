#include "hardware/playback_model.h"
