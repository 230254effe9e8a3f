#pragma once

#include "services.h"

class WindowHost;

// Puts Файл -> "Сроки гарантии…" (FileWarrantyTerms) among the settings: the terms
// editor over Garantiya.ini beside the program.
void installWarrantyTerms(WindowHost& host, const Services& services);
