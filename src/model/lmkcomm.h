#pragma once
// The data model: containers, outlines, specimens, specimen lists and labelled matrices.

#include "model/containers.h"
#include "model/outline.h"
#include "model/specimen.h"
#include "model/matrix.h"
