// GNUstep includes the blocks runtime's header when the compiler has blocks;
// a syntax check needs none of it, and the gcc runtime has no such header.
#pragma once
