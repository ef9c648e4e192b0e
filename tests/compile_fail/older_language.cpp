// Every public header, compiled as C++17 by the test compile_fail.older_language.
#include "listio/arrays.h"
#include "listio/export.h"
#include "listio/io.h"
#include "listio/real_store.h"
#include "listio/statements.h"
#include "listio/version.h"
