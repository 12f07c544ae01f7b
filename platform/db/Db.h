#pragma once
// The table layer in one include: session, tables, queries, fields and their errors.

#include "EDatabaseError.h"
#include "QuoteIdent.h"
#include "SpanishCollation.h"
#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"
