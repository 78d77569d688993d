1;
if (true) { 2 }
var x = 5;
