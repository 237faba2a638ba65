// Quad replacement reads no scene table: the editor passes the bank or replicate object to modelling/generate/quadreplace.h.
#pragma once
