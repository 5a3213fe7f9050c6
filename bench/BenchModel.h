#pragma once

#include "model/Varnel.h"

/** The model, created once for the whole benchmark run as the application creates it, with
    its settings folders moved to a temporary folder. */
Varnel& benchmarkModel();
