`a${b}c${d}e`;
tag`\unicode${x}\n`;
a.b`c`;
`line1
line2`;
