// A generated iOS style class imports UIKit; the precompiled iOS prelude
// already holds the stand-ins it is checked against.
#pragma once
