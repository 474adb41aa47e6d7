#pragma once
// The first step of the set-up: every base table with the indexes created alongside it, in one batch.

#include <string>

namespace quillon::db::schema {

const std::string& creation_batch();

}  // namespace quillon::db::schema
