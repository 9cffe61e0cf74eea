// Everything of our COM runtime in one include.
#pragma once

#include <quarry/com/CodePages.h>
#include <quarry/com/ComObjectImpl.h>
#include <quarry/com/ComponentCategories.h>
#include <quarry/com/OleControl.h>
#include <quarry/com/Registrar.h>
#include <quarry/com/Registry.h>
#include <quarry/com/Streams.h>
#include <quarry/com/TypeLibDescription.h>
