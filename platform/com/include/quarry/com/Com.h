// Everything of our COM runtime in one include.
#pragma once

#include <quarry/comcat.h>
#include <quarry/comcodepage.h>
#include <quarry/comimpl.h>
#include <quarry/comregistrar.h>
#include <quarry/comregistry.h>
#include <quarry/comstream.h>
#include <quarry/oleautdesc.h>
#include <quarry/olecontrol.h>
