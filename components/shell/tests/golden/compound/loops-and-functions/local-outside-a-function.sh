#@ fixture: files
local x
