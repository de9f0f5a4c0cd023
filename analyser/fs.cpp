// The scope itself is a template in fs.hpp; this unit has no other code.
#include "analyser/fs.hpp"
