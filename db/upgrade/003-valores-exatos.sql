-- Schema version 3: the quoted quantities, prices and percentages are exact decimals, read
-- back with the very digits that were stored. On PostgreSQL their NUMERIC columns are exact
-- already, so this version only records itself there; on SQLite, whose NUMERIC columns keep
-- a binary floating-point number of about 15 digits, sqlite/upgrade/003-valores-exatos.sql
-- is run instead and keeps them as decimal texts.

INSERT INTO SCHEMAVERSION (NRVERSAO, DSVERSAO) VALUES (3, 'Valores exatos das cotacoes');
