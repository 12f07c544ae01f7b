#pragma once
// Everything of platform/sysutils in one include.
#include "Currency.h"
#include "DateTime.h"
#include "Exceptions.h"
#include "Format.h"
#include "StringList.h"
