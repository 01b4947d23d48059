// A file in a folder that no layer names: the check must refuse it.
#include "core/model/Geometry.h"
