#pragma once
// A number as the interface's script writes it when it turns one into text (String(n)): the
// shortest decimal that reads back to the same double, in plain notation from 1e-6 up to below 1e21
// (0.000001, 123456789012345680000) and in exponent notation otherwise (1e-7, 1.5e+21); no ".0" on
// a whole number, "0" for both zeros, "NaN", "Infinity" and "-Infinity".

#include <string>

namespace quillon::analytics {

std::string script_number_text(double value);

}  // namespace quillon::analytics
