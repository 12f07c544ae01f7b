#pragma once
// The table layer in one include: session, tables, queries, memory data sets, fields, their errors and the
// guards of a transaction and of an open data set.

#include "EDatabaseError.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "SpanishCollation.h"
#include "TMemoryData.h"
#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"
#include "TransactionGuard.h"
