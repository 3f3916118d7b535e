#pragma once

// The kernel's inline value types: vectors, frames, matrices, intervals and boxes.
#include "ormo/kernel/box.h"
#include "ormo/kernel/coord.h"
#include "ormo/kernel/interval.h"
#include "ormo/kernel/matrix.h"
#include "ormo/kernel/vec.h"
