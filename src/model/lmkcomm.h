#pragma once
// The data model: containers, outlines, specimens and specimen lists.

#include "model/containers.h"
#include "model/outline.h"
#include "model/specimen.h"
