// The commits of the replicate tool.
#pragma once
