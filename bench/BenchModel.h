#pragma once

#include "model/Varnel.h"

/** The model as the application creates it, once per process, with its settings in a
    temporary folder. */
Varnel& benchmarkModel();
