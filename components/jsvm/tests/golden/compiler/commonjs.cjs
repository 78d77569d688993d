exports.x = require("y");
arguments;
