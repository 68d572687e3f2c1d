#pragma once
#include "edit/plumbing.h"
