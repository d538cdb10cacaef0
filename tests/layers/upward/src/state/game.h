#pragma once

#include "platform/runtime/runtime.h"
