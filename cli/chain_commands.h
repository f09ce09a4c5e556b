// The chain document commands of brantholm-cli: list, normalize, info.
#pragma once

#include <string>

int cli_list(const std::string& file);
int cli_normalize(const std::string& file, const std::string& out);
int cli_info(const std::string& file);
